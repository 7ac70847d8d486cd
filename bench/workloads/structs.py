class P:
    __slots__ = ("x", "y", "vx", "vy")


def main():
    n = 1000
    ps = []
    for i in range(n):
        p = P(); p.x = i; p.y = 2 * i; p.vx = i % 7 - 3; p.vy = i % 5 - 2
        ps.append(p)
    for step in range(2000):
        for p in ps:
            p.x = p.x + p.vx
            p.y = p.y + p.vy
            if p.x < 0 or p.x > 10000:
                p.vx = -p.vx
            if p.y < 0 or p.y > 10000:
                p.vy = -p.vy
    sx = sum(p.x for p in ps); sy = sum(p.y for p in ps)
    print("structs %d %d" % (sx, sy))


main()
