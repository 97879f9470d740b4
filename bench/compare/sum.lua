local list = {}
for i = 1, 1000000 do
  list[i] = i
end
local total = 0
for i = 1, #list do
  total = total + list[i]
end
