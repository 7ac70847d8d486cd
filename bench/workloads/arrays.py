

def main():
    n = 1000000
    a = [0] * n
    for i in range(n):
        a[i] = i * 3 % 1000
    s = 0
    for i in range(n):
        s += a[i]
    m = [[0] * 500 for _ in range(500)]
    for i in range(500):
        row = m[i]
        for j in range(500):
            row[j] = i + j
    t = 0
    for i in range(500):
        for j in range(500):
            t += m[i][j]
    print("arrays %d %d" % (s, t))


main()
