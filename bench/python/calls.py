def mix(a, b, c):
    t = a + b
    return t - c

def main():
    total = 0
    for i in range(1000000):
        total = mix(total, i & 3, 1)
    print(total)

main()
