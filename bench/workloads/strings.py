

def main():
    count = 0
    total = 0
    for r in range(6000):
        s = ""
        for i in range(200):
            s = s + chr(97 + (i + r) % 26)
        t = s[:100]
        if t < s:
            count += 1
        total += len(s)
    print("strings %d %d" % (count, total))


main()
