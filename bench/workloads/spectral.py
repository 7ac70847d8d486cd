import math
def A(i, j):
    return 1.0 / ((i + j) * (i + j + 1) / 2 + i + 1)
def mul_Av(n, v, out):
    for i in range(n):
        s = 0.0
        for j in range(n):
            s += A(i, j) * v[j]
        out[i] = s
def mul_Atv(n, v, out):
    for i in range(n):
        s = 0.0
        for j in range(n):
            s += A(j, i) * v[j]
        out[i] = s
def mul_AtAv(n, v, out, tmp):
    mul_Av(n, v, tmp)
    mul_Atv(n, tmp, out)


def main():
    n = 250
    u = [1.0] * n; v = [0.0] * n; tmp = [0.0] * n
    for i in range(10):
        mul_AtAv(n, u, v, tmp)
        mul_AtAv(n, v, u, tmp)
    vBv = vv = 0.0
    for i in range(n):
        vBv += u[i] * v[i]
        vv += v[i] * v[i]
    print("spectral %.9f" % math.sqrt(vBv / vv))


main()
