local total = 0
local cells = {}
for i = 0, 2999 do
    local j = 0
    while j < 1000 do
        total = total + (j & 7)
        j = j + 1
    end
    cells[i & 15] = total
end
print(total + cells[15])
