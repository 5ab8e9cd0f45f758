local points = {}
for k = 0, 63 do points[k] = {x = k, y = 0} end
local state = {count = 0, total = 0}
for i = 0, 999999 do
    points[i & 63].x = points[i & 63].x + (i & 15)
    points[i & 63].y = points[i & 63].x & 1023
    state.count = state.count + 1
    state.total = state.total + points[i & 63].y
end
print(state.count .. " " .. (state.total & 0x3FFFFFFF))
