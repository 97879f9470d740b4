local built = ""
for i = 1, 100000 do
  built = built .. "x"
end
