def main():
    total = 0
    cells = [0] * 16
    for i in range(3000):
        j = 0
        while j < 1000:
            total += j & 7
            j += 1
        cells[i & 15] = total
    print(total + cells[15])

main()
