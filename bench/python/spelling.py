# The loop of the spell_* benchmarks.
def main():
    total = 0
    for i in range(3000):
        j = 0
        while j < 1000:
            total = total + (j & 7)
            j = j + 1
    print(total)

main()
