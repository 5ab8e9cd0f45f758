local function compare(a, b) return a - b end
local n = 100000
local seed = 12345
local numbers = {}
for i = 1, n do
    seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
    numbers[i] = seed % 1000000
end
table.sort(numbers, function(a, b) return compare(a, b) < 0 end)
local sum = 0
for i = 1, n, 100 do
    sum = (sum * 31 + numbers[i]) & 0xFFFFFF
end
print(numbers[1] .. " " .. numbers[n] .. " " .. sum)
