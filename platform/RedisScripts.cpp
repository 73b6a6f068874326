/*
 * Builds the text of a Redis Functions library in Lua that stores each record as one hash and
 * enforces the game's layout on every write. vk_set checks the key, path and leaves, merges the
 * leaves into the stored fields, applies the tree's rules and commits only the fields that differ.
 * A single inbox message takes a shorter route with the same rules. vk_cas writes only when the
 * leaves now under the path equal the expected pairs, and otherwise returns those leaves. Each
 * commit raises the record's #v field and publishes the change on the record's shard channel,
 * while the index functions keep a per-tree sorted set of record keys.
 */
#include "platform/RedisScripts.h"

namespace db::redis {
namespace {

// Record layout: see RedisRecordCodec.h. Replies: vk_set gives
// {version, existed before, exists now}; vk_cas gives {1, version, existed,
// exists} when it committed, else {0, field, value, ...} of the current value.
constexpr std::string_view kLibrary = R"lua(#!lua name=velkurano
local VERSION = '@VERSION@'
local OPEN = @OPEN@
local MAX_MESSAGE = 2048
local MAX_LIVE = 64
local MAX_PROFILE_KEYS = 512
local MAX_PROFILE_TEXT = 1024
local TOMBSTONE_MS = 60000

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
  if kind == 's' then return true end
  return kind == 'i' and #v <= 21 and v:match('^i%-?%d+$') ~= nil
end

local function under(f, sub)
  return sub == '' or f == sub or f:sub(1, #sub + 1) == sub .. '/'
end

local function integer(v)
  if v and v:match('^i%-?%d+$') then return tonumber(v:sub(2)) end
  return nil
end

local function fmt(n) return string.format('%.0f', n) end

local function load(key)
  local all = redis.call('HGETALL', key)
  local t, version = {}, 0
  for i = 1, #all, 2 do
    if all[i] == '#v' then version = tonumber(all[i + 1]) or 0 else t[all[i]] = all[i + 1] end
  end
  return t, version
end

-- The layout's rules.
local function check_offer(new, old)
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

local function check_room(new)
  if next(new) == nil then return nil end
  local live = new.Live
  if not live or live:sub(1, 1) ~= 's' or #live - 1 > MAX_LIVE then
    return 'a room holds a short text Live'
  end
  for f, v in pairs(new) do
    if f ~= 'Live' then
      local box, key = f:match('^(To[CJ][a-z]+)/([^/]+)$')
      if (box ~= 'ToCreator' and box ~= 'ToJoiner') or not key:match('^%d+$') or not is_int_key(key) then
        return 'a room holds Live and inbox messages keyed by their number'
      end
      if v:sub(1, 1) ~= 's' or #v - 1 > MAX_MESSAGE then
        return 'an inbox message is a text of at most ' .. MAX_MESSAGE .. ' bytes'
      end
    end
  end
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

local function check(top, record, new, old)
  if top == 'Waiting' then
    if not is_generated_key(record) then return 'offers live under generated keys' end
    return check_offer(new, old)
  elseif top == 'Gaming' then
    if not is_generated_key(record) then return 'rooms live under generated keys' end
    return check_room(new)
  elseif top == 'Profiles' then
    return check_profile(new)
  elseif OPEN then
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
  local leaves = {}
  for i = first, #args, 2 do
    local f, v = args[i], args[i + 1]
    if v == nil or not valid_path(f) or not under(f, sub) or not valid_leaf(v) or leaves[f] then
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

-- Stores the difference, bumps the version and publishes the change.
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
  for i = 1, #dels, 100 do redis.call('HDEL', p.key, unpack(dels, i, math.min(i + 99, #dels))) end
  for i = 1, #sets, 200 do redis.call('HSET', p.key, unpack(sets, i, math.min(i + 199, #sets))) end
  local v = next_version(version)
  redis.call('HSET', p.key, '#v', v)
  if next(new) == nil then
    redis.call('PEXPIRE', p.key, TOMBSTONE_MS)
  else
    redis.call('PERSIST', p.key)
  end
  local parts = {v, ' ', #p.sub, ':', p.sub}
  for f, value in pairs(new) do
    if under(f, p.sub) then parts[#parts + 1] = #f .. ':' .. f .. #value .. ':' .. value end
  end
  redis.call('SPUBLISH', p.key, table.concat(parts))
  return v
end

local function write(p, old, version)
  local new = apply(old, p)
  local err = check(p.top, p.record, new, old)
  if err then return nil, err end
  local v = commit(p, old, new, version)
  return {v, next(old) ~= nil and 1 or 0, next(new) ~= nil and 1 or 0}
end

-- The hot path of play: one message into, or out of, an inbox of a room that
-- exists. Same rules and effect as the general path, a fraction of the work;
-- nil hands anything else (every refusal, and writes that change nothing) to
-- the general path.
local function inbox_message(keys, args)
  if #args > 3 or #keys ~= 1 then return nil end
  local room, box, n = args[1]:match('^Gaming/([^/]+)/(To[CJ][a-z]+)/(%d+)$')
  if not room or (box ~= 'ToCreator' and box ~= 'ToJoiner') or not is_int_key(n) then return nil end
  local field = box .. '/' .. n
  local value = args[3]
  if #args == 3 and (args[2] ~= field or value:sub(1, 1) ~= 's' or #value - 1 > MAX_MESSAGE) then
    return nil
  end
  if #args == 2 then return nil end
  local key = keys[1]
  local suffix = ':{Gaming/' .. room .. '}'
  if not is_generated_key(room) or key:sub(-#suffix) ~= suffix then return nil end
  -- A room that exists always holds a version, so counting it up keeps
  -- versions rising without asking for the time.
  local event
  if value then
    local current = redis.call('HMGET', key, 'Live', field)
    if not current[1] or current[2] == value then return nil end
    redis.call('HSET', key, field, value)
    event = #field .. ':' .. field .. #field .. ':' .. field .. #value .. ':' .. value
  else
    if redis.call('HDEL', key, field) == 0 then return nil end
    event = #field .. ':' .. field
  end
  local v = fmt(redis.call('HINCRBY', key, '#v', 1))
  redis.call('SPUBLISH', key, v .. ' ' .. event)
  return {v, 1, 1}
end

redis.register_function('vk_set', function(keys, args)
  local fast = inbox_message(keys, args)
  if fast then return fast end
  local p, err = prepare(keys, args, 2)
  if not p then return redis.error_reply('refused: ' .. err) end
  local old, version = load(p.key)
  local reply, why = write(p, old, version)
  if not reply then return redis.error_reply('refused: ' .. why) end
  return reply
end)

redis.register_function('vk_cas', function(keys, args)
  local n = tonumber(args[2] or '')
  if not n or n < 0 or n ~= math.floor(n) or 2 + 2 * n > #args then
    return redis.error_reply('refused: invalid expected value')
  end
  local p, err = prepare(keys, args, 3 + 2 * n)
  if not p then return redis.error_reply('refused: ' .. err) end
  local old, version = load(p.key)
  local current, count = {}, 0
  for f, v in pairs(old) do
    if under(f, p.sub) then current[f] = v; count = count + 1 end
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
  local reply, why = write(p, old, version)
  if not reply then return redis.error_reply('refused: ' .. why) end
  return {1, reply[1], reply[2], reply[3]}
end)

redis.register_function{function_name = 'vk_read', flags = {'no-writes'},
  callback = function(keys, args) return redis.call('HGETALL', keys[1]) end}

local function index_key_ok(keys, top)
  return #keys == 1 and top ~= nil and valid_key(top) and keys[1]:sub(-(#top + 9)) == ':{' .. top .. '}:index'
end

-- Members sort in key order as byte strings (see RedisRecordCodec.h).
local function index_member(record)
  if is_int_key(record) then return 'I' .. string.format('%08x', tonumber(record) + 2147483648) end
  return 'S' .. record
end

redis.register_function('vk_index_add', function(keys, args)
  local top, record = args[1], args[2]
  if not index_key_ok(keys, top) or record == nil or not valid_key(record) then
    return redis.error_reply('refused: invalid index entry')
  end
  if (top == 'Waiting' or top == 'Gaming') and not is_generated_key(record) then
    return redis.error_reply('refused: records live under generated keys')
  end
  if top ~= 'Waiting' and top ~= 'Gaming' and top ~= 'Profiles' and not OPEN then
    return redis.error_reply('refused: no tree ' .. top)
  end
  return redis.call('ZADD', keys[1], 0, index_member(record))
end)

redis.register_function('vk_index_del', function(keys, args)
  if not index_key_ok(keys, args[1]) or args[2] == nil then
    return redis.error_reply('refused: invalid index entry')
  end
  return redis.call('ZREM', keys[1], index_member(args[2]))
end)

redis.register_function{function_name = 'vk_index_range', flags = {'no-writes'},
  callback = function(keys, args)
    local limit = tonumber(args[1] or '-1') or -1
    if limit < 0 then return redis.call('ZRANGEBYLEX', keys[1], '-', '+') end
    return redis.call('ZRANGEBYLEX', keys[1], '-', '+', 'LIMIT', 0, limit)
  end}

redis.register_function{function_name = 'vk_version', flags = {'no-writes'},
  callback = function() return VERSION .. (OPEN and ' open' or ' strict') end}
)lua";

// Substitutes `to` for every occurrence of `from` in place, scanning left to right, so a
// placeholder that appears several times in the template is filled everywhere in one call.
void ReplaceAll(std::string* text, std::string_view from, std::string_view to) {
    for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at)) {
        text->replace(at, from.size(), to);
        // The next search starts just past the inserted text. For example, once "@OPEN@" becomes
        // "false", scanning resumes after "false". The inserted text is therefore never searched
        // again, and a replacement that itself contains `from` cannot make the loop grow the
        // string forever.
        at += to.size();
    }
}

}  // namespace

// Returns the complete library source, starting with the `#!lua name=` header that Redis Functions
// requires. In that library the index members sort by key as byte strings because integer keys are
// written as 'I' plus eight hex digits, offset by 2147483648. Key "-1" becomes "I7fffffff" and "0"
// becomes "I80000000", and both sort before any 'S'-prefixed text key. vk_index_range then lists
// members lexically, using a negative or missing limit to mean all of them.
std::string LibrarySource(bool openLayout) {
    // kLibrary is a string_view over a constant, so it is copied into a mutable string before
    // substitution. Each call starts from the untouched template, which lets calls with different
    // openLayout values produce different texts.
    std::string source(kLibrary);
    // VERSION identifies the library text and is what vk_version reports, followed by " open" or "
    // strict". It is separate from the per-record #v versions. A general commit sets #v to the
    // larger of the old version plus one and the server time in microseconds, so a record at 5
    // written at 1.5 s gets 1500000. The inbox route instead adds one with HINCRBY. A record
    // emptied by a commit keeps its version as a tombstone that expires after 60000 ms.
    ReplaceAll(&source, "@VERSION@", kLibraryVersion);
    // The placeholder stands bare in the Lua code, so it must become a Lua boolean literal. When
    // it is true, check and vk_index_add accept trees other than Waiting, Gaming and Profiles.
    // Those three trees keep their rules in both modes, and any other tree is refused with "no
    // tree" when it is false.
    ReplaceAll(&source, "@OPEN@", openLayout ? "true" : "false");
    return source;
}

}  // namespace db::redis
