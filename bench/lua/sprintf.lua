local parts = {}
for i = 0, 199999 do
    parts[#parts + 1] = string.format("%d,", i * 7)
end
local text = table.concat(parts)
local sum = 0
for k = 1, #text, 3 do
    sum = sum + text:byte(k)
end
print(#text .. " " .. sum)
