local function mix(a, b, c)
    local t = a + b
    return t - c
end
local sum = 0
for i = 0, 999999 do
    sum = mix(sum, i & 3, 1)
end
print(sum)
