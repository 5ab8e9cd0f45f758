def main():
    parts = []
    for i in range(200000):
        parts.append("%d," % (i * 7))
    text = "".join(parts)
    total = 0
    for k in range(0, len(text), 3):
        total += ord(text[k])
    print(len(text), total)

main()
