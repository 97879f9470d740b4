local built = ""
for i = 1, 100000 do
  built = "x" .. built
end
