def main():
    limit = 1000000
    flags = [0] * (limit + 1)
    count = 0
    for i in range(2, limit + 1):
        if not flags[i]:
            count += 1
            for k in range(i + i, limit + 1, i):
                flags[k] = 1
    print(count)

main()
