# The arena of bench/engine/physics/ArenaBench.cpp in Godot 3: N bullets (areas with a sphere,
# on a layer that does not look at itself) moved each physics frame to where their straight
# flight takes them (no sweep: the game's bullets do nothing with one); 20 bumper and 10 enemy areas,
# each enemy with a kinematic chest; ground and four walls; 4 rays per frame past bullets.
# Prints the mean time of a frame (one physics step) over the measured frames.
#   godot3-server --path bench/godot -s arena.gd --fixed-fps 50 -- --bullets=100 --frames=500
extends SceneTree

const STEP = 0.02
const SPEED = 20.0
const RADIUS = 0.15
const HEIGHT = 1.0
const HALF_WIDTH = 9.0
const NEAR = -6.0
const FAR = 30.0
const STATIC_LAYER = 0
const BULLET_LAYER = 8
const RAGDOLL_LAYER = 11
const WARMUP = 50

var bullets_count = 100
var frames = 500
var frame = 0
var start_usec = 0
var seed_value = 12345
var bullets = []
var positions = []
var directions = []
var space
var enters = 0
var ray_hits = 0
var ray_mask = (1 << STATIC_LAYER) | (1 << RAGDOLL_LAYER)
var ray_directions = [Vector3(-0.3, 0, 1), Vector3(-0.1, 0, 1), Vector3(0.1, 0, 1),
		Vector3(0.3, 0, 1)]

func _init():
	for arg in OS.get_cmdline_args():
		if arg.begins_with("--bullets="):
			bullets_count = int(arg.substr(10, -1))
		elif arg.begins_with("--frames="):
			frames = int(arg.substr(9, -1))
	build()

func next_random():
	seed_value = (seed_value * 1664525 + 1013904223) % 4294967296
	return float(seed_value >> 8) / float(1 << 24)

func shape_node(shape):
	var node = CollisionShape.new()
	node.shape = shape
	return node

func box(size):
	var shape = BoxShape.new()
	shape.extents = size * 0.5
	return shape

func static_area(parent, origin, yaw_degrees, size):
	var area = Area.new()
	area.collision_layer = 1 << STATIC_LAYER
	area.collision_mask = 1 << BULLET_LAYER
	area.add_child(shape_node(box(size)))
	area.transform = Transform(Basis(Vector3.UP, deg2rad(yaw_degrees)), origin)
	parent.add_child(area)

func build():
	var arena = Spatial.new()
	get_root().add_child(arena)
	space = arena.get_world().direct_space_state
	var ground = StaticBody.new()
	ground.collision_layer = 1 << STATIC_LAYER
	ground.add_child(shape_node(box(Vector3(40, 1, 60))))
	ground.translation = Vector3(0, -0.5, 12)
	arena.add_child(ground)
	static_area(arena, Vector3(-HALF_WIDTH - 1, 3, 12), 0, Vector3(2, 6, 40))
	static_area(arena, Vector3(HALF_WIDTH + 1, 3, 12), 0, Vector3(2, 6, 40))
	static_area(arena, Vector3(0, 3, NEAR - 1), 0, Vector3(22, 6, 2))
	static_area(arena, Vector3(0, 3, FAR + 1), 0, Vector3(22, 6, 2))
	for i in range(20):
		var yaw = float((i * 37) % 180 - 90)
		var origin = Vector3(-6 + (i % 4) * 4, 0, 2 + (i / 4) * 6)
		# The box's centre is 1 above the bumper's origin.
		static_area(arena, origin + Vector3(0, 1, 0), yaw, Vector3(2.5, 2, 0.3))
	for i in range(10):
		var origin = Vector3(-8 + (i % 5) * 4, 0, 11 + (i / 5) * 6)
		static_area(arena, origin + Vector3(0, 1, 0), 0, Vector3(1, 2, 1))
		var chest = KinematicBody.new()
		chest.collision_layer = 1 << RAGDOLL_LAYER
		chest.collision_mask = 0
		var sphere = SphereShape.new()
		sphere.radius = 0.3
		chest.add_child(shape_node(sphere))
		chest.translation = origin + Vector3(0, 1.3, 0)
		arena.add_child(chest)
	var bullet_shape = SphereShape.new()
	bullet_shape.radius = RADIUS
	for i in range(bullets_count):
		var p = Vector3((next_random() * 2 - 1) * (HALF_WIDTH - 0.5), HEIGHT,
				NEAR + 0.5 + next_random() * (FAR - NEAR - 1))
		var angle = next_random() * 6.2831853
		positions.append(p)
		directions.append(Vector3(cos(angle), 0, sin(angle)))
		var bullet = Area.new()
		bullet.collision_layer = 1 << BULLET_LAYER
		bullet.collision_mask = (1 << STATIC_LAYER) | (1 << RAGDOLL_LAYER)
		bullet.add_child(shape_node(bullet_shape))
		bullet.translation = p
		bullet.connect("area_entered", self, "_on_entered")
		bullet.connect("body_entered", self, "_on_entered")
		arena.add_child(bullet)
		bullets.append(bullet)

func _on_entered(_other):
	enters += 1

func _iteration(_delta):
	if frame == WARMUP:
		start_usec = OS.get_ticks_usec()
		enters = 0
		ray_hits = 0
	if frame == WARMUP + frames:
		var usec = float(OS.get_ticks_usec() - start_usec) / frames
		print("godot bullets=%d frame_us=%.1f enters=%.3f rayHits=%.2f" % [
				bullets_count, usec, float(enters) / frames,
				float(ray_hits) / frames])
		quit()
		return false
	frame += 1
	for i in range(bullets_count):
		var from = positions[i]
		var d = directions[i]
		var p = from + d * (SPEED * STEP)
		if abs(p.x) > HALF_WIDTH - 0.5:
			d.x = -sign(p.x) * abs(d.x)
		if p.z < NEAR + 0.5:
			d.z = abs(d.z)
		if p.z > FAR - 0.5:
			d.z = -abs(d.z)
		directions[i] = d
		positions[i] = p
		bullets[i].translation = p
	var origin = Vector3(0, HEIGHT, NEAR + 1)
	for d in ray_directions:
		var hit = space.intersect_ray(origin, origin + d.normalized() * 100, [], ray_mask, true, true)
		if not hit.empty():
			ray_hits += 1
	return false
