import functools
def cmp(a, b):
    return a - b


def main():
    seed = 12345
    a = []
    for i in range(200000):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        a.append(seed % 1000000)
    a = sorted(a, key=functools.cmp_to_key(cmp))
    s = 0
    for i in range(0, len(a), 1000):
        s += a[i]
    print("qsort %d %d" % (a[0], s))


main()
