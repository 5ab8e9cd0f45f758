def mix(a, b, c, d):
    t = a * 3 + b - c
    return (t ^ d) & 65535

def blend(x, y, z):
    return mix(x, y, z, x + y) + (z & 1)

def main():
    acc = 0
    for i in range(500000):
        acc = (acc + blend(i & 1023, acc & 255, i >> 3)) & 1048575
    print(acc)

main()
