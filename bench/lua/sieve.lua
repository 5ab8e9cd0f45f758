local limit = 1000000
local flags = {}
for i = 0, limit do flags[i] = 0 end
local count = 0
for i = 2, limit do
    if flags[i] == 0 then
        count = count + 1
        for k = i + i, limit, i do
            flags[k] = 1
        end
    end
end
print(count)
