local parts = {}
for k = 1, 20000 do parts[k] = "the quick brown fox jumps over the lazy dog\n" end
local text = table.concat(parts)
local length = #text
local words, lines = 0, 0
local inside = false
for i = 1, length do
  local c = string.byte(text, i)
  if c == 32 or c == 10 then
    inside = false
  elseif not inside then
    words = words + 1
    inside = true
  end
  if string.sub(text, i, i) == "\n" then lines = lines + 1 end
end
print(words .. " " .. lines)
