local function add3(a, b, c) return a + b + c end
local function mix(a, b) return a * 2 - b end
local function pick(a, b, c, d) if a > b then return c else return d end end

local function main(argv)
  local total = #argv * 0
  local i = 0
  repeat
    for j = 0, 99 do
      local k = j % 4
      if k == 0 then
        total = total + add3(i, j, 1)
      elseif k == 1 then
        total = total + mix(j, i)
      elseif k == 2 then
        total = total + pick(i, j, 3, 5)
      else
        total = total - 1
      end
      total = total & 0xFFFFFF
    end
    i = i + 1
  until i >= 20000
  print(string.format("calls %d", total))
end

main(arg)
