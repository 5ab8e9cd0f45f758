class Point:
    __slots__ = ("x", "y")

class State:
    __slots__ = ("count", "total")

def main():
    points = []
    for k in range(64):
        p = Point()
        p.x = k
        p.y = 0
        points.append(p)
    state = State()
    state.count = 0
    state.total = 0
    for i in range(1000000):
        points[i & 63].x += i & 15
        points[i & 63].y = points[i & 63].x & 1023
        state.count += 1
        state.total += points[i & 63].y
    print(state.count, state.total & 0x3FFFFFFF)

main()
