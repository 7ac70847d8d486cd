local s, i, t = 0, 0, 0
::next::
if i >= 2000000 then goto done end
t = i * 3
s = (s + (i & 3)) & 0xFFFFF
i = i + 1
goto next
::done::
print(string.format("gotos %d %d", s, t))
