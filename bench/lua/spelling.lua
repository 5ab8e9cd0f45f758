-- The loop of the spell_* benchmarks.
local total = 0
for i = 0, 2999 do
    local j = 0
    while j < 1000 do
        total = total + (j & 7)
        j = j + 1
    end
end
print(total)
