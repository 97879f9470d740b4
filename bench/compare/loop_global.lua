counter = 0
while counter < 10000000 do
  counter = counter + 1
end
