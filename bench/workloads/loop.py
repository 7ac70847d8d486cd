

def main():
    s = 0
    i = 0
    while i < 4000000:
        s = (s + i) & 0xFFFFFF
        i += 1
    print("loop %d" % s)


main()
