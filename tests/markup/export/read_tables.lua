-- Reads every file the manifest of $QUILLET_CORPUS names ("file format" a line) with pandoc's
-- own reader of that format, in one pandoc run; each file's blocks go in a Div named after it.
function Pandoc(doc)
  local dir = os.getenv('QUILLET_CORPUS')
  local blocks = {}
  for line in io.lines(dir .. '/manifest') do
    local name, format = line:match('^(%S+)%s+(%S+)$')
    local file = assert(io.open(dir .. '/' .. name, 'rb'))
    local text = file:read('a')
    file:close()
    table.insert(blocks, pandoc.Div(pandoc.read(text, format).blocks, pandoc.Attr(name)))
  end
  return pandoc.Pandoc(blocks, doc.meta)
end
