local count, total, last = 0, 0, ""
for r = 0, 19999 do
  local s = ""
  for i = 0, 39 do
    local part = string.format("%d,", (i * r) % 97)
    s = s .. part
  end
  s = string.char(string.byte("a") + r % 26) .. string.sub(s, 2)
  if s > last then count = count + 1 end
  last = s
  total = total + #s
end
print(string.format("text %d %d", count, total))
