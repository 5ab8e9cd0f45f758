local items = {}
for i = 0, 999 do
    items[i] = {weight = i % 17, count = 0, total = 0}
end
for round = 0, 299 do
    for i = 0, 999 do
        local item = items[i]
        if item.weight > 8 then
            item.count = item.count + 1
        else
            item.total = item.total + item.weight + round
        end
        if item.count > 100 then
            item.count = 0
            item.weight = item.weight - 1
        end
    end
end
local sum = 0
for i = 0, 999 do
    sum = sum + items[i].total + items[i].count * 7 + items[i].weight
end
print(sum)
