def main():
    s = 0
    i = 0
    t = 0
    while True:
        if i >= 2000000:
            break
        t = i * 3
        s = s + (i & 3) & 0xFFFFF
        i += 1
    print("gotos %d %d" % (s, t))


main()
