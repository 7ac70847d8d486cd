

def main():
    n = 1500000
    flags = [1] * (n + 1)
    flags[0] = flags[1] = 0
    i = 2
    while i * i <= n:
        if flags[i]:
            j = i * i
            while j <= n:
                flags[j] = 0
                j += i
        i += 1
    count = 0
    for k in range(n + 1):
        count += flags[k]
    print("sieve %d" % count)


main()
