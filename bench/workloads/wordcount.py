def main():
    tally = {}
    total = 0
    with open("words.txt") as f:
        for line in f:
            for w in line.split():
                tally[w] = tally.get(w, 0) + 1
                total += 1
    names = list(tally)
    most, top = 0, None
    for name in names:
        c = tally[name]
        if c > most:
            most, top = c, name
    print("wordcount %d %d %s %d %s %s" % (total, len(names), top, most, names[0], names[-1]))


main()
