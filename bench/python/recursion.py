def walk(depth, a, b, c):
    if depth == 0:
        return (a + b * c) % 1000
    return (walk(depth - 1, a + 1, b, c) + walk(depth - 1, a, b + depth, c + 1) + c) % 100003

print(walk(18, 1, 2, 3))
