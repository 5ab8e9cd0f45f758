local parts = {}
local length = 0
for i = 0, 199999 do
    local piece = string.format("%d;", i % 1000)
    parts[#parts + 1] = piece
    length = length + #piece
end
local text = table.concat(parts)
local sum = 0
for k = 1, length, 3 do
    sum = sum + text:byte(k)
end
print(length .. " " .. #text .. " " .. sum)
