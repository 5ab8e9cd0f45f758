local function mix(a, b, c, d)
    local t = a * 3 + b - c
    return (t ~ d) & 65535
end
local function blend(x, y, z)
    return mix(x, y, z, x + y) + (z & 1)
end
local acc = 0
for i = 0, 499999 do
    acc = (acc + blend(i & 1023, acc & 255, i >> 3)) & 1048575
end
print(acc)
