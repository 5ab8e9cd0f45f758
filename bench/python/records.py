class Item:
    def __init__(self, weight):
        self.weight = weight
        self.count = 0
        self.total = 0

def main():
    items = [Item(i % 17) for i in range(1000)]
    for round in range(300):
        for item in items:
            if item.weight > 8:
                item.count = item.count + 1
            else:
                item.total = item.total + item.weight + round
            if item.count > 100:
                item.count = 0
                item.weight = item.weight - 1
    total = 0
    for item in items:
        total = total + item.total + item.count * 7 + item.weight
    print(total)

main()
