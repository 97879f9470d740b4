local composite = {}
for k = 0, 1000000 do composite[k] = false end
local i = 2
while i * i <= 1000000 do
  if not composite[i] then
    local j = i * i
    while j <= 1000000 do
      composite[j] = true
      j = j + i
    end
  end
  i = i + 1
end
local primes = 0
for k = 2, 1000000 do
  if not composite[k] then primes = primes + 1 end
end
print(primes)
