class P:
    __slots__ = ("x", "dx")


def main():
    n = 600
    g = [[(i * 7 + j * 3) % 11 for j in range(n)] for i in range(n)]
    s = 0
    for k in range(3):
        for i in range(1, n):
            for j in range(1, n):
                s = (s + g[i][j] * g[i - 1][j - 1] + g[n - i][j]) % 1000003
    m = 500
    p = []
    for i in range(m):
        q = P()
        q.x = i * 0.5
        q.dx = (i % 7) * 0.25 - 0.75
        p.append(q)
    for step in range(400):
        for i in range(m):
            p[i].x = p[i].x + p[i].dx
            if p[i].x < 0.0 or p[i].x > 250.0:
                p[i].dx = -p[i].dx
    sx = 0.0
    for i in range(m):
        sx = sx + p[i].x
    print("grid %d %.4f" % (s, sx))


main()
