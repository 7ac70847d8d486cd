import sys


def add3(a, b, c):
    return a + b + c


def mix(a, b):
    return a * 2 - b


def pick(a, b, c, d):
    return c if a > b else d


def main(argv):
    total = len(argv) * 0
    i = 0
    while True:
        for j in range(100):
            k = j % 4
            if k == 0:
                total = total + add3(i, j, 1)
            elif k == 1:
                total = total + mix(j, i)
            elif k == 2:
                total = total + pick(i, j, 3, 5)
            else:
                total = total - 1
            total = total & 0xFFFFFF
        i = i + 1
        if i >= 20000:
            break
    print("calls %d" % total)


main(sys.argv)
