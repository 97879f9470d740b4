local item = {}
local x = 1
for k = 0, 2999 do
  x = (x * 75 + 74) % 65537
  item[k] = x
end
for limit = 2999, 1, -1 do
  for k = 0, limit - 1 do
    local a, b = item[k], item[k + 1]
    if a > b then
      item[k + 1] = a
      item[k] = b
    end
  end
end
local sum = 0
for k = 0, 2999 do sum = sum + item[k] * (k + 1) end
print(string.format("%d %d %d", item[0], item[2999], sum))
