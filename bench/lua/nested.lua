local sum = 0
for i = 0, 299 do
    for j = 0, 99 do
        for k = 0, 29 do
            sum = (sum + (i * j) % 7 + ((j + k) & 3) * (k + i)) % 1000003
        end
    end
end
print(sum)
