import functools

def compare(a, b):
    return a - b

def main():
    n = 100000
    seed = 12345
    numbers = []
    for i in range(n):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        numbers.append(seed % 1000000)
    numbers.sort(key=functools.cmp_to_key(compare))
    total = 0
    for i in range(0, n, 100):
        total = (total * 31 + numbers[i]) & 0xFFFFFF
    print(numbers[0], numbers[n - 1], total)

main()
