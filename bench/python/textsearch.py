def main():
    text = ""
    for i in range(20000):
        text += "%d," % (i * 7 % 1000)
    found = 0
    for k in range(100):
        needle = ",%d," % (k * 13 % 1000)
        p = text.find(needle)
        while p >= 0:
            found += 1
            p = text.find(needle, p + 1)
    commas = 0
    digits = 0
    for round in range(5):
        for c in text:
            if c == ",":
                commas += 1
            elif c == "7":
                digits += 1
    print(len(text), found, commas, digits)

main()
