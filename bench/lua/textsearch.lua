local text = ""
for i = 0, 19999 do
    text = text .. string.format("%d,", i * 7 % 1000)
end
local found = 0
for k = 0, 99 do
    local needle = string.format(",%d,", k * 13 % 1000)
    local p = string.find(text, needle, 1, true)
    while p do
        found = found + 1
        p = string.find(text, needle, p + 1, true)
    end
end
local commas, digits = 0, 0
local comma, seven = string.byte(","), string.byte("7")
for round = 0, 4 do
    for i = 1, #text do
        local c = string.byte(text, i)
        if c == comma then
            commas = commas + 1
        elseif c == seven then
            digits = digits + 1
        end
    end
end
print(#text .. " " .. found .. " " .. commas .. " " .. digits)
