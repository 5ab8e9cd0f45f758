local function compare(a, b)
    if a % 1000 ~= b % 1000 then
        return a % 1000 - b % 1000
    end
    return a - b
end
local function sort(data, scratch, low, high)
    if high - low < 2 then
        return
    end
    local middle = (low + high) // 2
    sort(data, scratch, low, middle)
    sort(data, scratch, middle, high)
    local i, j, k = low, middle, low
    while i < middle and j < high do
        if compare(data[i], data[j]) <= 0 then
            scratch[k] = data[i]; i = i + 1
        else
            scratch[k] = data[j]; j = j + 1
        end
        k = k + 1
    end
    while i < middle do
        scratch[k] = data[i]; i = i + 1; k = k + 1
    end
    while j < high do
        scratch[k] = data[j]; j = j + 1; k = k + 1
    end
    for k = low, high - 1 do
        data[k] = scratch[k]
    end
end
local n = 30000
local seed = 12345
local numbers, scratch = {}, {}
for i = 0, n - 1 do
    seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
    numbers[i] = seed % 1000000
end
sort(numbers, scratch, 0, n)
local sum = 0
for i = 0, n - 1, 10 do
    sum = (sum * 31 + numbers[i]) & 0xFFFFFF
end
print(numbers[0] .. " " .. numbers[n - 1] .. " " .. sum)
