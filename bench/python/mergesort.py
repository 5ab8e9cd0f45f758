def compare(a, b):
    if a % 1000 != b % 1000:
        return a % 1000 - b % 1000
    return a - b

def sort(data, scratch, low, high):
    if high - low < 2:
        return
    middle = (low + high) // 2
    sort(data, scratch, low, middle)
    sort(data, scratch, middle, high)
    i, j, k = low, middle, low
    while i < middle and j < high:
        if compare(data[i], data[j]) <= 0:
            scratch[k] = data[i]
            i += 1
        else:
            scratch[k] = data[j]
            j += 1
        k += 1
    while i < middle:
        scratch[k] = data[i]
        i += 1
        k += 1
    while j < high:
        scratch[k] = data[j]
        j += 1
        k += 1
    for k in range(low, high):
        data[k] = scratch[k]

def main():
    n = 30000
    seed = 12345
    numbers = [0] * n
    for i in range(n):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        numbers[i] = seed % 1000000
    scratch = [0] * n
    sort(numbers, scratch, 0, n)
    total = 0
    for i in range(0, n, 10):
        total = (total * 31 + numbers[i]) & 0xFFFFFF
    print(numbers[0], numbers[n - 1], total)

main()
