def main():
    parts = []
    length = 0
    for i in range(200000):
        piece = "%d;" % (i % 1000)
        parts.append(piece)
        length += len(piece)
    text = "".join(parts)
    total = 0
    for k in range(0, length, 3):
        total += ord(text[k])
    print(length, len(text), total)

main()
