def main():
    count = 0
    total = 0
    last = ""
    for r in range(20000):
        s = ""
        for i in range(40):
            part = "%d," % ((i * r) % 97)
            s = s + part
        s = chr(ord("a") + r % 26) + s[1:]
        if s > last:
            count += 1
        last = s
        total = total + len(s)
    print("text %d %d" % (count, total))


main()
