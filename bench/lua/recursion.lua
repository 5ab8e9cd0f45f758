local function walk(depth, a, b, c)
    if depth == 0 then
        return (a + b * c) % 1000
    end
    return (walk(depth - 1, a + 1, b, c) + walk(depth - 1, a, b + depth, c + 1) + c) % 100003
end
print(walk(18, 1, 2, 3))
