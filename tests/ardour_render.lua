-- Sets up sessions that render audio through Vaskel2 in Ardour, headless
-- (ardour7-lua): records a second and a half of the dummy backend's white
-- noise on a stereo track, then for each plug-in given inserts it on the
-- track with the settings given and saves the session as a snapshot of that
-- name, and takes it out again. ardour7-export then renders each snapshot,
-- restoring the plug-in from the state Ardour saved.
--   ardour7-lua ardour_render.lua SESSION_DIR LOWPASS HIPASS NAME=TYPE:ID...
-- TYPE is LV2, LXVST or VST3.
--   ardour7-lua ardour_render.lua discover
-- only lets Ardour list the plug-in files on its paths, as it does when it
-- starts: its VST scanners then fill the cache it reads for them.
if arg[1] == "discover" then
	print("ardour_render: discovered")
	return
end
local sessionDir = arg[1]
local lowpass, hipass = tonumber(arg[2]), tonumber(arg[3])

local function fail(what)
	print("ardour_render: " .. what)
	os.exit(1)
end

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_device_name("Uniform White Noise")
if AudioEngine:start(false) ~= 0 then fail("the dummy backend does not start") end
local session = create_session(sessionDir, "render", 48000)
if not session then fail("no session") end

local tracks = session:new_audio_track(2, 2, nil, 1, "Noise", ARDOUR.PresentationInfo.max_order,
	ARDOUR.TrackMode.Normal, true)
local track = tracks:front()
-- Waits up to five seconds for a condition the engine's threads bring about.
local function await(what, condition)
	for _ = 1, 100 do
		if condition() then return end
		ARDOUR.LuaAPI.usleep(50000)
	end
	fail("timed out waiting for " .. what)
end

track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
session:maybe_enable_record(false)
session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
await("the transport to roll", function() return session:transport_rolling() end)
ARDOUR.LuaAPI.usleep(1500000)
session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
await("the recording", function() return track:playlist():region_list():size() == 1 end)
track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)

local types = { LV2 = ARDOUR.PluginType.LV2, LXVST = ARDOUR.PluginType.LXVST,
	VST3 = ARDOUR.PluginType.VST3 }
for i = 4, #arg do
	local name, kind, id = arg[i]:match("^([^=]+)=([^:]+):(.+)$")
	if not types[kind] then fail("unknown plug-in type in " .. arg[i]) end
	local plugin = ARDOUR.LuaAPI.new_plugin(session, id, types[kind], "")
	if plugin:isnil() then fail("Ardour finds no " .. kind .. " plug-in " .. id) end
	if track:add_processor_by_index(plugin, 0, nil, true) ~= 0 then fail("cannot insert " .. id) end
	ARDOUR.LuaAPI.set_processor_param(plugin, 0, lowpass)
	ARDOUR.LuaAPI.set_processor_param(plugin, 1, hipass)
	-- Ardour hands a plug-in the values set here in its next process cycles;
	-- the state saved is the plug-in's own.
	if not ARDOUR.LuaAPI.wait_for_process_callback(8, 5000000) then fail("the engine stands still") end
	session:save_state(name, false, false, false, false, false)
	track:remove_processor(plugin, nil, true)
end
print("ardour_render: done")
