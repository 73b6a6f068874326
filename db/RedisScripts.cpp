/*
 * Holds the Lua source of a Redis function library and fills in its placeholders. In the Lua, each
 * record is a hash whose fields are paths inside the record and whose values are tagged 's' for
 * text or 'i' for integer. vk_set and vk_cas check a write against its tree's rules, store the
 * difference, advance the version mark and publish the change, while vk_read answers only fields
 * of permitted size. Sorted-set indexes at score 0 list records for paged reading. LibrarySource
 * copies the text and uses ReplaceAll to put in the version and the layout flag.
 */
#include "db/RedisScripts.h"

namespace db::redis {
namespace {

// Record layout: see RedisRecordCodec.h. Replies: vk_set gives
// {version, existed before, exists now}; vk_cas gives {1, version, existed,
// exists} when it committed, else {0, field, value, ...} of the current value
// as vk_read answers it. A record holding more than its tree allows answers
// every call with "damaged: ..." (a write: "refused: damaged: ...").
constexpr std::string_view kLibrary = R"lua(#!lua name=velkurano
local VERSION = '@VERSION@'
local OPEN = @OPEN@
local MAX_MESSAGE = 2048
local MAX_LIVE = 64
local MAX_PROFILE_KEYS = 512
local MAX_PROFILE_TEXT = 1024
-- No text the game writes is longer than an inbox message.
local MAX_TEXT = MAX_MESSAGE
-- A room holds at most this many inbox messages. A game has far fewer in
-- flight: each is deleted once handled, a game sends one every 0.3 s, and
-- 12 s of silence ends a match; a sender stops 300 ahead of a reader.
local MAX_MESSAGES = 400
-- Records of trees outside the layout (tests only) hold at most this many.
local OPEN_LEAVES = 256
-- The marks the server keeps in a record beside its values: its version, in
-- a room that it had its joiner, and in a room the version up to which
-- messages may go in uncounted (see inbox_message).
local VERSION_MARK = '#v'
local COUNT = '#n'
local MARKS = 3
local TOMBSTONE_MS = 60000
-- A gone room or offer leaves its version behind for a day, so it cannot
-- be made again while anyone may still be watching it.
local GONE_MS = 24 * 3600 * 1000
-- The joiner's first message, its "S", is its claim on the room; the room
-- keeps that it was claimed in a field of its own, beside its version.
local FIRST_JOIN = 'ToCreator/0'
local JOINED = '#j'

local function is_int_key(k)
  if k ~= '0' and not k:match('^%-?[1-9]%d*$') then return false end
  if #k > 11 then return false end
  local n = tonumber(k)
  return n >= -2147483648 and n <= 2147483647
end

local function valid_key(k)
  return #k >= 1 and #k <= 256 and not k:find('[%c/%.#%$%[%]]')
end

local function is_generated_key(k)
  return #k == 20 and k:match('^[%-0-9A-Za-z_]+$') ~= nil and not is_int_key(k)
end

local function valid_path(p)
  if p == '' then return true end
  if #p > 768 then return false end
  for key in (p .. '/'):gmatch('(.-)/') do
    if not valid_key(key) then return false end
  end
  return true
end

local function valid_leaf(v)
  local kind = v:sub(1, 1)
  if kind == 's' then return #v - 1 <= MAX_TEXT end
  return kind == 'i' and #v <= 21 and v:match('^i%-?%d+$') ~= nil
end

local function under(f, sub)
  return sub == '' or f == sub or f:sub(1, #sub + 1) == sub .. '/'
end

local function integer(v)
  if v and v:match('^i%-?%d+$') then return tonumber(v:sub(2)) end
  return nil
end

-- Versions are integers below 2^53, which an integer format prints exactly
-- and at a third of the cost of a float format.
local function fmt(n) return string.format('%d', n) end

-- The decimal texts of short lengths: a number joined into a string is
-- printed as a float, which costs the hot path more than a lookup. Kept
-- small, since every collection of the function state walks it.
local DECIMAL = {}
for n = 1, 255 do DECIMAL[n] = n .. '' end

local function now_ms()
  local now = redis.call('TIME')
  return tonumber(now[1]) * 1000 + math.floor(tonumber(now[2]) / 1000)
end

-- A generated key begins with the time it was made, in milliseconds since
-- 1970, as eight digits of the key alphabet, which sorts as its bytes do:
-- keys sort by that time first. A game makes its keys from the server's
-- clock, so an offer comes under a key of the time it is made, give or take
-- KEY_CLOCK_MS; one under a key of another time is refused, and a search
-- reads only the keys of offers that may still be listed.
local KEY_ALPHABET = '-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz'
local KEY_DIGIT = {}
for i = 1, #KEY_ALPHABET do KEY_DIGIT[KEY_ALPHABET:byte(i)] = i - 1 end
local KEY_CLOCK_MS = 10 * 60 * 1000

-- k is a generated key.
local function key_time(k)
  local t = 0
  for i = 1, 8 do t = t * 64 + KEY_DIGIT[k:byte(i)] end
  return t
end

local function key_time_prefix(ms)
  local digits = {}
  for i = 8, 1, -1 do
    local d = ms % 64
    digits[i] = KEY_ALPHABET:sub(d + 1, d + 1)
    ms = (ms - d) / 64
  end
  return table.concat(digits)
end

local function key_of_now(k, now)
  return math.abs(key_time(k) - now) <= KEY_CLOCK_MS
end
local STALE_KEY = "an offer's key is made at the server's time"

-- A version the fast paths count up by one, as a number; nil for anything
-- else (a raw write may have put anything there), which goes the general
-- way and gets a new one.
local function plain_version(v)
  if type(v) ~= 'string' or #v > 16 or not v:match('^[1-9]%d*$') then return nil end
  local n = tonumber(v)
  if n < 2 ^ 53 then return n end
  return nil
end

-- What a record of each tree may hold: fields (its values and the marks),
-- the longest field name and the longest stored value the rules let in, and
-- what such a record takes of the server's memory at most (MEMORY USAGE:
-- each name and value with its header, rounded up by the allocator, and its
-- entry). Every answer of a record holds only fields of those sizes, at most
-- that many of them, each pair with at most 32 bytes of framing:
--   offer    6 x (7 + 21 + 32)             =        360 bytes
--   room   404 x (20 + 2049 + 32)          =    848,804 bytes
--   copy   515 x (256 + 1025 + 32)         =    676,195 bytes
--   open   259 x (768 + 2049 + 32)         =    737,891 bytes
-- so every answer is under 1 MB.
local function shape(leaves, name, value)
  local fields = leaves + MARKS
  return {fields = fields, name = name, value = value,
          bytes = fields * (name + value + 64) * 3 / 2 + 1024}
end
local SHAPES = {
  Waiting = shape(3, 7, 21),
  Gaming = shape(1 + MAX_MESSAGES, 20, MAX_MESSAGE + 1),
  Profiles = shape(MAX_PROFILE_KEYS, 256, MAX_PROFILE_TEXT + 1),
}
local OPEN_SHAPE = shape(OPEN_LEAVES, 768, MAX_TEXT + 1)
-- No write carries more values than the largest record holds, a profile
-- copy.
local MOST_LEAVES = MAX_PROFILE_KEYS

local function shape_of(top) return SHAPES[top] or OPEN_SHAPE end

-- Why the record at key holds more than a record of top may, or nil and its
-- number of fields. Two calls whatever it holds: HLEN, then MEMORY USAGE
-- over at most the fields the tree allows. A record that passes is read
-- whole in bounded work, so a name or value of any length is never read
-- unless the record as a whole is small.
local function damage(key, top)
  local limits = shape_of(top)
  local n = redis.call('HLEN', key)
  if n > limits.fields then
    return 'the record holds more fields than a record of ' .. top .. ' may'
  end
  if n > 0 and redis.call('MEMORY', 'USAGE', key, 'SAMPLES', '0') > limits.bytes + #key then
    return 'the record holds more bytes than a record of ' .. top .. ' may'
  end
  return nil, n
end

-- Whether a field is one a reader is answered: of a size the rules let in.
local function answerable(limits, f, v)
  return #f <= limits.name and #v <= limits.value
end

-- The record's values, its version and whether it had its joiner; nil and
-- why when it is damaged.
local function load(key, top)
  local why, n = damage(key, top)
  if why then return nil, why end
  local all = n > 0 and redis.call('HGETALL', key) or {}
  local t, version, joined = {}, 0, false
  for i = 1, #all, 2 do
    if all[i] == VERSION_MARK then
      version = plain_version(all[i + 1]) or 0
    elseif all[i] == JOINED then
      joined = true
    elseif all[i] ~= COUNT then
      t[all[i]] = all[i + 1]
    end
  end
  return t, version, joined
end

-- The version of a record that cannot be loaded, read only if it is short.
local function stored_version(key)
  if redis.call('HSTRLEN', key, VERSION_MARK) > 16 then return 0 end
  return plain_version(redis.call('HMGET', key, VERSION_MARK)[1]) or 0
end

-- The layout's rules.
local function check_offer(record, new, old, gone)
  if next(new) == nil then return nil end
  local n = 0
  for f in pairs(new) do
    n = n + 1
    if f ~= 'channel' and f ~= 'status' and f ~= 'room' then
      return 'an offer holds only channel, status and room'
    end
  end
  local status = integer(new.status)
  if n ~= 3 or integer(new.channel) == nil or status == nil or new.room:sub(1, 1) ~= 's' then
    return 'an offer needs an integer channel and status and a room key'
  end
  if not is_generated_key(new.room:sub(2)) then return 'an offer names a room by its generated key' end
  if next(old) == nil then
    if status ~= 0 then return 'a new offer is open' end
    if gone then return 'an offer that is gone cannot be made again' end
    if not key_of_now(record, now_ms()) then return STALE_KEY end
    return nil
  end
  if old.channel ~= new.channel or old.room ~= new.room then
    return 'an offer keeps its channel and room'
  end
  local was = integer(old.status)
  if status ~= was and not (was == 0 and status == 1) then
    return "an offer's status only goes from 0 to 1"
  end
  return nil
end

local function check_room(new, old, gone)
  if next(new) == nil then return nil end
  local live = new.Live
  if not live or live:sub(1, 1) ~= 's' or #live - 1 > MAX_LIVE then
    return 'a room holds a short text Live'
  end
  if next(old) == nil then
    if gone then return 'a room that is gone cannot be made again' end
    for f in pairs(new) do
      if f ~= 'Live' then return 'a new room holds only Live' end
    end
  elseif old.Live ~= live then
    return 'a room keeps its Live'
  end
  local messages = 0
  for f, v in pairs(new) do
    if f ~= 'Live' then
      local box, key = f:match('^(To[CJ][a-z]+)/([^/]+)$')
      if (box ~= 'ToCreator' and box ~= 'ToJoiner') or not key:match('^%d+$') or not is_int_key(key) then
        return 'a room holds Live and inbox messages keyed by their number'
      end
      if v:sub(1, 1) ~= 's' or #v - 1 > MAX_MESSAGE then
        return 'an inbox message is a text of at most ' .. MAX_MESSAGE .. ' bytes'
      end
      messages = messages + 1
    end
  end
  if messages > MAX_MESSAGES then return 'a room holds at most ' .. MAX_MESSAGES .. ' messages' end
  return nil
end

local function check_profile(new)
  local n = 0
  for f, v in pairs(new) do
    n = n + 1
    if f == '' or f:find('/') then return 'a profile holds single keys' end
    if #v - 1 > MAX_PROFILE_TEXT then return 'a profile value is too long' end
  end
  if n > MAX_PROFILE_KEYS then return 'a profile holds at most ' .. MAX_PROFILE_KEYS .. ' keys' end
  return nil
end

-- version is the record's, 0 when it never existed or its trace expired.
local function check(top, record, new, old, version, whole)
  local gone = next(old) == nil and version > 0
  if top == 'Waiting' or top == 'Gaming' then
    if not is_generated_key(record) then return 'records of ' .. top .. ' live under generated keys' end
    if whole and next(old) ~= nil and next(new) ~= nil then
      return 'a record of ' .. top .. ' is written whole only when it is made'
    end
  end
  if top == 'Waiting' then
    return check_offer(record, new, old, gone)
  elseif top == 'Gaming' then
    return check_room(new, old, gone)
  elseif top == 'Profiles' then
    return check_profile(new)
  elseif OPEN then
    local n = 0
    for _ in pairs(new) do n = n + 1 end
    if n > OPEN_LEAVES then return 'a record holds at most ' .. OPEN_LEAVES .. ' values' end
    return nil
  end
  return 'no tree ' .. top
end

-- Checks a call's key, path and leaves; leaves sit at or below the path.
local function prepare(keys, args, first)
  local top, record, sub = args[1]:match('^([^/]+)/([^/]+)/?(.*)$')
  if not top or not valid_key(top) or not valid_key(record) or not valid_path(sub) then
    return nil, 'invalid path'
  end
  local suffix = ':{' .. top .. '/' .. record .. '}'
  if #keys ~= 1 or keys[1]:sub(-#suffix) ~= suffix then return nil, 'key does not match path' end
  if #args - first + 1 > 2 * MOST_LEAVES then
    return nil, 'a write holds at most ' .. MOST_LEAVES .. ' values'
  end
  local leaves = {}
  for i = first, #args, 2 do
    local f, v = args[i], args[i + 1]
    if v == nil or not valid_path(f) or not under(f, sub) or leaves[f] then
      return nil, 'invalid value'
    end
    if not valid_leaf(v) then
      if v:sub(1, 1) == 's' then return nil, 'a text is at most ' .. MAX_TEXT .. ' bytes' end
      return nil, 'invalid value'
    end
    leaves[f] = v
  end
  for f in pairs(leaves) do
    local at = 0
    while at do
      local prefix = at == 0 and '' or f:sub(1, at - 1)
      if prefix ~= f and leaves[prefix] then return nil, 'invalid value' end
      at = f:find('/', at + 1, true)
    end
  end
  return {key = keys[1], top = top, record = record, sub = sub, leaves = leaves}
end

-- The record after writing the leaves at sub: what stood there goes, and so
-- does a leaf above it that the new value turns into a node.
local function apply(old, p)
  local new = {}
  local writes = next(p.leaves) ~= nil
  for f, v in pairs(old) do
    local keep = not under(f, p.sub)
    if keep and writes and (f == '' or p.sub:sub(1, #f + 1) == f .. '/') then keep = false end
    if keep then new[f] = v end
  end
  for f, v in pairs(p.leaves) do new[f] = v end
  return new
end

local function next_version(version)
  local now = redis.call('TIME')
  return fmt(math.max(version + 1, tonumber(now[1]) * 1000000 + tonumber(now[2])))
end

-- A record that goes leaves only its version behind, for a while. UNLINK
-- frees what it held away from the main thread, so a flooded record goes at
-- the cost of a small one.
local function bury(p, v)
  redis.call('UNLINK', p.key)
  redis.call('HSET', p.key, VERSION_MARK, v)
  redis.call('PEXPIRE', p.key, (p.top == 'Gaming' or p.top == 'Waiting') and GONE_MS or TOMBSTONE_MS)
end

-- The change: the values now at sub, which are the ones just written, each
-- checked by prepare and check and no more of them than a record holds, so
-- it is under 1 MB as every answer is.
local function publish(p, v, new)
  local parts = {v, ' ', #p.sub, ':', p.sub}
  for f, value in pairs(new) do
    if under(f, p.sub) then parts[#parts + 1] = #f .. ':' .. f .. #value .. ':' .. value end
  end
  redis.call('SPUBLISH', p.key, table.concat(parts))
end

-- Stores the difference, bumps the version and publishes the change. A room
-- keeps beside its version the version up to which messages may go in
-- uncounted (see inbox_message).
local function commit(p, old, new, version)
  local changed = false
  local dels, sets = {}, {}
  for f, v in pairs(old) do
    if new[f] == nil then dels[#dels + 1] = f; changed = true end
  end
  for f, v in pairs(new) do
    if old[f] ~= v then sets[#sets + 1] = f; sets[#sets + 1] = v; changed = true end
  end
  if not changed then return fmt(version) end
  local v = next_version(version)
  if next(new) == nil then
    bury(p, v)
  else
    for i = 1, #dels, 100 do redis.call('HDEL', p.key, unpack(dels, i, math.min(i + 99, #dels))) end
    for i = 1, #sets, 200 do redis.call('HSET', p.key, unpack(sets, i, math.min(i + 199, #sets))) end
    if p.top == 'Gaming' then
      local messages = -1
      for _ in pairs(new) do messages = messages + 1 end
      redis.call('HSET', p.key, VERSION_MARK, v, COUNT, fmt(tonumber(v) + MAX_MESSAGES - messages))
    else
      redis.call('HSET', p.key, VERSION_MARK, v)
    end
    redis.call('PERSIST', p.key)
  end
  publish(p, v, new)
  return v
end

-- A room takes one joiner: whatever the lists of offers say, a room that
-- had its joiner (a match that may be running) refuses another.
local function write(p, old, version, joined)
  local new = apply(old, p)
  local err = check(p.top, p.record, new, old, version, p.sub == '')
  if err then return nil, err end
  local joins = p.top == 'Gaming' and next(old) ~= nil and old[FIRST_JOIN] == nil and
    new[FIRST_JOIN] ~= nil
  if joins and joined then return nil, 'the room has its opponent' end
  local v = commit(p, old, new, version)
  if joins then redis.call('HSET', p.key, JOINED, '1') end
  return {v, next(old) ~= nil and 1 or 0, next(new) ~= nil and 1 or 0}
end

-- The hot path of play: one message into, or out of, an inbox of a room that
-- exists. Same rules and effect as the general path, a fraction of the work:
-- three calls each way. nil hands anything else (every refusal, writes that
-- change nothing, a version it cannot count up) to the general path. A
-- message goes in only after every check has passed; one taken out always
-- leaves a version newer than the last, so no call stops half way.
local function inbox_message(keys, args)
  local path, field, value = args[1], args[2], args[3]
  if #keys ~= 1 or args[4] ~= nil or (field == nil) ~= (value == nil) then return nil end
  -- "Gaming/" room "/" box "/" number, the room a 20-character key.
  if path:sub(1, 7) ~= 'Gaming/' or path:byte(28) ~= 47 then return nil end
  local i
  if path:sub(29, 37) == 'ToJoiner/' then
    i = path:sub(38)
  elseif path:sub(29, 38) == 'ToCreator/' then
    i = path:sub(39)
  else
    return nil
  end
  if i:byte(1) == 45 or not is_int_key(i) then return nil end
  local room = path:sub(8, 27)
  if room:find('[^%-0-9A-Za-z_]') or keys[1]:sub(-30) ~= ':{Gaming/' .. room .. '}' then
    return nil
  end
  local key = keys[1]
  local box = path:sub(29)
  local v
  if value then
    if field ~= box or box == FIRST_JOIN or value:byte(1) ~= 115 or #value - 1 > MAX_MESSAGE then
      return nil
    end
    local current = redis.call('HMGET', key, VERSION_MARK, box, 'Live', COUNT)
    if not current[3] or current[2] == value then return nil end
    local count = plain_version(current[1])
    if not count then return nil end
    local next = count + 1
    v = fmt(next)
    -- Every message in counts the version up by one, so a room that held
    -- n messages at version w cannot be full before version
    -- w + MAX_MESSAGES - n, which COUNT keeps: the general path sets it, and
    -- only past it is the room counted (HLEN, all fields but Live and the
    -- version) and the mark moved on. A room that is full goes the general
    -- way, which counts exactly and refuses. A raw write may spoil the mark,
    -- and could as well write the messages itself.
    local uncounted = tonumber(current[4])
    if current[2] or (uncounted and next <= uncounted) then
      redis.call('HSET', key, box, value, VERSION_MARK, v)
    else
      -- Its fields but Live and the version, and the message going in.
      local held = redis.call('HLEN', key) - 1
      if held > MAX_MESSAGES then return nil end
      redis.call('HSET', key, box, value, VERSION_MARK, v, COUNT, fmt(next + MAX_MESSAGES - held))
    end
    local length = DECIMAL[#box]
    redis.call('SPUBLISH', key, v .. ' ' .. length .. ':' .. box .. length .. ':' .. box .. (DECIMAL[#value] or #value) .. ':' .. value)
  else
    if redis.call('HDEL', key, box) == 0 then return nil end
    local counted = redis.pcall('HINCRBY', key, VERSION_MARK, 1)
    if type(counted) ~= 'number' or counted < 1 or counted >= 2 ^ 53 then
      -- A version a raw write spoiled: a new one from the clock.
      v = fmt(now_ms() * 1000 + 999)
      redis.call('HSET', key, VERSION_MARK, v)
    else
      v = fmt(counted)
    end
    redis.call('SPUBLISH', key, v .. ' ' .. DECIMAL[#box] .. ':' .. box)
  end
  return {v, 1, 1}
end

-- A damaged record still goes when it is removed whole (leaving a room, the
-- game's clean-up), and one the rules let be written whole again (a profile
-- copy, at each backup) is replaced; every other write into it is refused.
-- Its old values are never read.
local function replace_damaged(p, damaged)
  local whole = p.sub == '' and (next(p.leaves) == nil or (p.top ~= 'Waiting' and p.top ~= 'Gaming'))
  if not whole then return nil, 'damaged: ' .. damaged end
  local version = stored_version(p.key)
  local new = apply({}, p)
  if next(new) == nil then
    local v = next_version(version)
    bury(p, v)
    publish(p, v, new)
    return {v, 1, 0}
  end
  local err = check(p.top, p.record, new, {}, version, true)
  if err then return nil, err end
  redis.call('UNLINK', p.key)
  return {commit(p, {}, new, version), 1, 1}
end

redis.register_function('vk_set', function(keys, args)
  local fast = inbox_message(keys, args)
  if fast then return fast end
  local p, err = prepare(keys, args, 2)
  if not p then return redis.error_reply('refused: ' .. err) end
  local old, version, joined = load(p.key, p.top)
  local reply, why
  if old then
    reply, why = write(p, old, version, joined)
  else
    reply, why = replace_damaged(p, version)
  end
  if not reply then return redis.error_reply('refused: ' .. why) end
  return reply
end)

-- The comparison and the answer to a mismatch see what vk_read answers, no
-- more: a field a raw write made too large is neither compared nor sent.
redis.register_function('vk_cas', function(keys, args)
  local n = tonumber(args[2] or '')
  if not n or n < 0 or n ~= math.floor(n) or n > MOST_LEAVES or 2 + 2 * n > #args then
    return redis.error_reply('refused: invalid expected value')
  end
  local p, err = prepare(keys, args, 3 + 2 * n)
  if not p then return redis.error_reply('refused: ' .. err) end
  local old, version, joined = load(p.key, p.top)
  if not old then return redis.error_reply('refused: damaged: ' .. version) end
  local limits = shape_of(p.top)
  local current, count = {}, 0
  for f, v in pairs(old) do
    if under(f, p.sub) and answerable(limits, f, v) then current[f] = v; count = count + 1 end
  end
  local same = count == n
  for i = 3, 2 + 2 * n, 2 do
    if not same then break end
    same = current[args[i]] == args[i + 1]
  end
  if not same then
    local reply = {0}
    for f, v in pairs(current) do reply[#reply + 1] = f; reply[#reply + 1] = v end
    return reply
  end
  local reply, why = write(p, old, version, joined)
  if not reply then return redis.error_reply('refused: ' .. why) end
  return {1, reply[1], reply[2], reply[3]}
end)

-- Only fields of a size the rules let in are answered, never more of them
-- than a record may hold, and a record that holds more is answered as
-- damaged after two constant-cost calls: a raw HSET may have put anything
-- into a record, and a reply of megabytes would cut every reader off at its
-- output limit and hold the server meanwhile.
redis.register_function{function_name = 'vk_read', flags = {'no-writes'},
  callback = function(keys, args)
    local top = keys[1] and keys[1]:match(':{([^{}/]+)/[^{}]*}$')
    if #keys ~= 1 or not top then return redis.error_reply('refused: invalid key') end
    local why, n = damage(keys[1], top)
    if why then return redis.error_reply('damaged: ' .. why) end
    local limits = shape_of(top)
    local all = n > 0 and redis.call('HGETALL', keys[1]) or {}
    local reply = {}
    for i = 1, #all, 2 do
      if answerable(limits, all[i], all[i + 1]) then
        reply[#reply + 1] = all[i]
        reply[#reply + 1] = all[i + 1]
      end
    end
    return reply
  end}

local function index_key_ok(keys, top)
  return #keys == 1 and top ~= nil and valid_key(top) and keys[1]:sub(-(#top + 9)) == ':{' .. top .. '}:index'
end

-- Members sort in key order as byte strings (see RedisRecordCodec.h).
local function index_member(record)
  if is_int_key(record) then return 'I' .. string.format('%08x', tonumber(record) + 2147483648) end
  return 'S' .. record
end

-- The lists. A tree's index holds its records' members at score 0; beside
-- the index of offers, in its slot, are the offers bound to a room (offers)
-- and the one offer each room may have (rooms, kept a day with the time it
-- was bound in room-times). Whatever a function writes here a player may
-- write raw too (Redis checks the caller's rights inside functions), so
-- nothing here is trusted and every call does work bounded by its caps, not
-- by what a key holds: a read walks from a cursor the reader keeps and
-- answers at most PAGE members, taking out at most JUNK junk members
-- (JUNK_BYTES of them past the first) and saying whether more follow, as
-- SCAN does; a member of any size is fetched alone and taken out by its
-- rank, never compared. Members no reader reaches (at another score, or in
-- the index of offers at the keys of a time no listed offer may have) are
-- never read, and each listing takes out a bounded batch of them. An
-- offer-shaped member with no room bound to it is junk. Bindings a player
-- forges as well only make readers read offers that are gone, which they
-- take out a page at a time: an offer's record lives in its own slot, so
-- no one call can see it.
local PAGE = 64
local JUNK = 250
local JUNK_BYTES = 65536
-- Junk where no reader goes taken out by a listing, at each end, unread.
local SWEEP = 100
local EXPIRED_BATCH = 16
-- Members looked at together, for one look at their bindings.
local GROUP = 64

local function list_key(index, name) return index:sub(1, -6) .. name end

-- Only the first offer that names a room is listed, so a game's faulty
-- second offer never reaches a third player. A player may edit these
-- lists; what keeps a third player out of a running match is the room
-- itself (write).
local function bind_offer(index, offer, room)
  if room == nil or not is_generated_key(room) then return 'an offer is listed with its room' end
  local now = now_ms()
  if not key_of_now(offer, now) then return STALE_KEY end
  local rooms, offers, by_time = list_key(index, 'rooms'), list_key(index, 'offers'), list_key(index, 'room-times')
  local bytes = 0
  for _ = 1, EXPIRED_BATCH do
    local oldest = redis.call('ZRANGE', by_time, 0, 0, 'WITHSCORES')
    local at = tonumber(oldest[2] or '')
    if at == nil or at > now - GONE_MS or bytes > JUNK_BYTES then break end
    redis.call('ZREMRANGEBYRANK', by_time, 0, 0)
    local old = oldest[1]
    bytes = bytes + #old
    if is_generated_key(old) then
      if redis.call('HSTRLEN', rooms, old) == 20 then
        redis.call('SREM', offers, redis.call('HGET', rooms, old))
      end
      redis.call('HDEL', rooms, old)
    end
  end
  local named = redis.call('HSTRLEN', rooms, room)
  if named > 0 and (named ~= #offer or redis.call('HGET', rooms, room) ~= offer) then
    return 'the room has its offer'
  end
  redis.call('HSET', rooms, room, offer)
  redis.call('SADD', offers, offer)
  redis.call('ZADD', by_time, now, room)
  return nil
end

-- The place among the members at score 0, counted from the first of them,
-- of the first that sorts at member or, past, after it. A member by that
-- name at another score is junk and goes; one that is not there is put in
-- for a moment to find its place.
local function place(index, member, past)
  local score = redis.call('ZSCORE', index, member)
  local rank
  if score and tonumber(score) == 0 then
    rank = redis.call('ZRANK', index, member) + (past and 1 or 0)
  else
    if score then redis.call('ZREM', index, member) end
    redis.call('ZADD', index, 0, member)
    rank = redis.call('ZRANK', index, member)
    redis.call('ZREM', index, member)
  end
  return rank - redis.call('ZCOUNT', index, '-inf', '(0')
end

-- Where readers of an index go: the places at score 0 (from its first
-- member) from which and up to which (not included) they read, and how
-- many members that score holds. The index of offers is read only at the
-- keys of a day and KEY_CLOCK_MS ago, when the oldest offer still bound to
-- its room was listed, up to those of KEY_CLOCK_MS ahead.
local function read_part(index, top)
  local low, high
  if top == 'Waiting' then
    local now = now_ms()
    low = place(index, 'S' .. key_time_prefix(now - GONE_MS - KEY_CLOCK_MS))
    high = place(index, 'S' .. key_time_prefix(now + KEY_CLOCK_MS + 1))
  end
  local zero = redis.call('ZCOUNT', index, 0, 0)
  return low or 0, high or zero, zero
end

-- Takes out, unread, up to SWEEP members where no reader goes at each end:
-- below and above score 0, and at score 0 before and after where readers
-- read.
local function sweep(index, top)
  local below = redis.call('ZCOUNT', index, '-inf', '(0')
  if below > 0 then redis.call('ZREMRANGEBYRANK', index, 0, math.min(below, SWEEP) - 1) end
  local above = redis.call('ZCOUNT', index, '(0', '+inf')
  if above > 0 then redis.call('ZREMRANGEBYRANK', index, -math.min(above, SWEEP), -1) end
  local low, high, zero = read_part(index, top)
  local first = redis.call('ZCOUNT', index, '-inf', '(0')
  local after = math.min(zero - high, SWEEP)
  if after > 0 then redis.call('ZREMRANGEBYRANK', index, first + zero - after, first + zero - 1) end
  local before = math.min(low, SWEEP)
  if before > 0 then redis.call('ZREMRANGEBYRANK', index, first, first + before - 1) end
end

redis.register_function('vk_index_add', function(keys, args)
  local top, record = args[1], args[2]
  if not index_key_ok(keys, top) or record == nil or not valid_key(record) then
    return redis.error_reply('refused: invalid index entry')
  end
  if (top == 'Waiting' or top == 'Gaming') and not is_generated_key(record) then
    return redis.error_reply('refused: records live under generated keys')
  end
  if top == 'Profiles' then return redis.error_reply('refused: profiles are not listed') end
  if top ~= 'Waiting' and top ~= 'Gaming' and not OPEN then
    return redis.error_reply('refused: no tree ' .. top)
  end
  sweep(keys[1], top)
  if top == 'Waiting' then
    local refused = bind_offer(keys[1], record, args[3])
    if refused then return redis.error_reply('refused: ' .. refused) end
  end
  return redis.call('ZADD', keys[1], 0, index_member(record))
end)

-- An offer taken off the list is unbound from its room, so its member
-- written back raw is junk; the room keeps its offer for the day.
redis.register_function('vk_index_del', function(keys, args)
  if not index_key_ok(keys, args[1]) or args[2] == nil or not valid_key(args[2]) then
    return redis.error_reply('refused: invalid index entry')
  end
  if args[1] == 'Waiting' then redis.call('SREM', list_key(keys[1], 'offers'), args[2]) end
  return redis.call('ZREM', keys[1], index_member(args[2]))
end)

-- Whether a member is one vk_index_add writes for the tree top: an offer or
-- a room by its generated key, anything else by a key or an integer.
local function listed(top, member)
  if top == 'Waiting' or top == 'Gaming' then
    return #member == 21 and member:byte(1) == 83 and is_generated_key(member:sub(2))
  end
  if member:byte(1) == 73 then return #member == 9 and member:match('^I[0-9a-f]+$') ~= nil end
  if member:byte(1) ~= 83 or #member > 257 then return false end
  local key = member:sub(2)
  return valid_key(key) and not is_int_key(key)
end

-- A page of an index in key order: {more, member, ...}, up to limit (at
-- most PAGE) members the game wrote, after the key args[2] when given, and
-- 1 first when more may follow. Members sit at score 0, so the ranks of
-- that score are the key order; where readers go is read_part's. Junk met
-- on the way is taken out, runs of it by rank; junk elsewhere costs a read
-- nothing and goes at listings (sweep).
redis.register_function{function_name = 'vk_index_range', flags = {'allow-oom'},
  callback = function(keys, args)
    local top = #keys == 1 and keys[1]:match(':{([^{}]*)}:index$') or nil
    if top == nil or not index_key_ok(keys, top) or
        (top ~= 'Gaming' and top ~= 'Waiting' and top ~= 'Profiles' and not OPEN) then
      return redis.error_reply('refused: no such index')
    end
    if top == 'Profiles' then return redis.error_reply('refused: profiles are not listed') end
    local limit = tonumber(args[1] or '')
    if not limit or limit < 1 or limit ~= math.floor(limit) then
      return redis.error_reply('refused: a list is read a page at a time')
    end
    limit = math.min(limit, PAGE)
    local after = args[2]
    if after ~= nil and not valid_key(after) then return redis.error_reply('refused: invalid key') end
    local index = keys[1]
    local offers = top == 'Waiting' and list_key(index, 'offers')
    local low, high = read_part(index, top)
    local at = low
    if after then at = math.max(low, place(index, index_member(after), true)) end
    local first = redis.call('ZCOUNT', index, '-inf', '(0')
    at = first + at
    local stop = first + high
    local out = {0}
    local answered, junk, bytes, run, fetched = 0, 0, 0, 0, 0
    local function take_out_run()
      if run > 0 then
        redis.call('ZREMRANGEBYRANK', index, at - run, at - 1)
        at, stop, run = at - run, stop - run, 0
      end
    end
    local done = false
    while not done and at < stop and fetched <= JUNK_BYTES do
      -- Up to GROUP members from at on, each alone.
      local group = {}
      for rank = at, math.min(stop, at + GROUP) - 1 do
        local member = redis.call('ZRANGE', index, rank, rank)[1]
        if member == nil then break end
        group[#group + 1] = member
        fetched = fetched + #member
        if fetched > JUNK_BYTES then break end
      end
      local good, ask, asked = {}, {}, {}
      for i, member in ipairs(group) do
        if listed(top, member) then
          if offers then
            ask[#ask + 1] = member:sub(2)
            asked[#ask] = i
          else
            good[i] = true
          end
        end
      end
      if #ask > 0 then
        for j, bound in ipairs(redis.call('SMISMEMBER', offers, unpack(ask))) do
          if bound == 1 then good[asked[j]] = true end
        end
      end
      done = #group == 0
      for i, member in ipairs(group) do
        if good[i] then
          take_out_run()
          out[#out + 1] = member
          answered = answered + 1
        elseif junk == JUNK or (junk > 0 and bytes + #member > JUNK_BYTES) then
          done = true
          break
        else
          junk, bytes, run = junk + 1, bytes + #member, run + 1
        end
        at = at + 1
        if answered == limit then
          done = true
          break
        end
      end
    end
    take_out_run()
    if at < stop then out[1] = 1 end
    return out
  end}

redis.register_function{function_name = 'vk_version', flags = {'no-writes'},
  callback = function() return VERSION .. (OPEN and ' open' or ' strict') end}
)lua";

// Replaces every occurrence of from in text with to, scanning left to right, and matches never
// overlap because the scan resumes after each replacement. Example: text "a@X@b@X@", from "@X@",
// to "1". The first find is at 1, giving "a1b@X@" and resuming at 2. The next find is at 3, giving
// "a1b1" and resuming at 4. Then find returns npos and the loop ends.
void ReplaceAll(std::string* text, std::string_view from, std::string_view to) {
    // Each pass searches from at, which already points past the last inserted text, so earlier
    // positions are never looked at again. The loop stops on npos, so a text with no match is
    // returned unchanged.
    for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at)) {
        // replace shifts everything after the match by to.size() minus from.size() bytes. That is
        // why the next search starts from a position computed after the edit, not from positions
        // found before it.
        text->replace(at, from.size(), to);
        // Skipping the inserted text keeps it from being matched again. A to that contains from,
        // such as replacing "@X@" with "[@X@]", would otherwise be found once more on every pass,
        // and the loop would never end.
        at += to.size();
    }
}

}  // namespace

// Returns the library text in the form Redis's FUNCTION LOAD takes: a shebang line naming the
// library, then redis.register_function calls for vk_set, vk_cas and vk_read on records,
// vk_index_add, vk_index_del and vk_index_range on lists, and vk_version. vk_set and vk_cas take
// one key ending in ':{tree/record}', which must match their first argument 'tree/record/path'.
// vk_set follows that argument with field/value pairs. vk_cas follows it with a count n, then n
// expected pairs, then the pairs to write, which go in only when the fields now under the path are
// exactly those n.
std::string LibrarySource(bool openLayout) {
    // The copy is needed because ReplaceAll edits its string in place while kLibrary only views a
    // literal, and it lets each call start again from the placeholders. In the text, a list is a
    // sorted set at a key ending ':{tree}:index'. A record key that is a decimal 32-bit integer
    // becomes the member 'I' plus eight hex digits of the number plus 2^31, and any other key
    // becomes 'S' plus the key. So -1 gives 'I7fffffff' and 0 gives 'I80000000', and integer keys
    // sort numerically and before all others.
    std::string source(kLibrary);
    // VERSION sits between single quotes in the Lua, so kLibraryVersion becomes a Lua string
    // literal. It must hold no quote, backslash or line break, or the text will not load.
    // vk_version answers it followed by ' open' or ' strict', so a client can compare the library
    // a server holds with the one it would load. With a version text of "7" and openLayout false,
    // the answer is "7 strict".
    ReplaceAll(&source, "@VERSION@", kLibraryVersion);
    // OPEN goes in bare, as the Lua keyword true or false; a quoted 'false' would be a string and
    // would count as true in Lua's tests. With false, only the Waiting, Gaming and Profiles trees
    // are known. A checked write to any other tree is refused with 'no tree ...', and vk_index_add
    // and vk_index_range refuse any other index. With true, any valid tree name is accepted, and
    // its records hold at most 256 values within the sizes of OPEN_SHAPE.
    ReplaceAll(&source, "@OPEN@", openLayout ? "true" : "false");
    // Once loaded, the text publishes each change that alters a record with SPUBLISH on the
    // record's own key. The message is the new version, a space, and the length-prefixed path
    // written. The length-prefixed field and value of each value now under that path follow, and
    // there are none after a removal. Example: writing 'shi' at ToJoiner/5 at version 42 publishes
    // '42 10:ToJoiner/510:ToJoiner/53:shi'. Deleting it through the inbox path at version 43
    // publishes '43 10:ToJoiner/5'.
    return source;
}

}  // namespace db::redis
