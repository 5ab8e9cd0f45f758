def main():
    total = 0
    for i in range(300):
        for j in range(100):
            for k in range(30):
                total = (total + (i * j) % 7 + ((j + k) & 3) * (k + i)) % 1000003
    print(total)

main()
