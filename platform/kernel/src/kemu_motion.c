/* The scan engine's steppers and paper path (kemu/kemu_motion.h): a discrete-event model on the
 * simulated clock, fed by write hooks on the stepper registers and the ramp port. */
#include <string.h>

#include <linux/jiffies.h>

#include "kemu/kemu.h"
#include "kemu/kemu_motion.h"
#include "kemu_internal.h"

/* Simulates stepper motors and the paper they move, one step at a time. Register writes start or
   queue commands, advance_to runs the earliest due step of all steppers until the target time, and
   boundary finishes each step, counting it, moving the paper and choosing what follows. Forward
   steps of stepper 1 advance the paper position, from which the tray register and the sensor
   events are derived. kemu_motion_enable must come first, as it installs the hooks and lets time
   advance. */
#define SF 0x99402000UL
#define RAMP_PORT (SF + 0x000)
#define TRAY_REG (SF + 0x018)
#define SENSOR_ENB (SF + 0x01C)
#define MOTOR_ENB (SF + 0x028)
/* Steppers are numbered from 1, and each register group holds one word per stepper: stepper 2's
   state is at SF + 0x68. */
#define ST_STATE(m) (SF + 0x64 + 4UL * ((m) - 1))
#define ST_MARK(m) (SF + 0x78 + 4UL * ((m) - 1))
#define ST_RAMP(m) (SF + 0x8C + 4UL * ((m) - 1))
#define ST_SPEED(m) (SF + 0xA0 + 4UL * ((m) - 1))
#define ST_CONST(m) (SF + 0xB4 + 4UL * ((m) - 1))

#define NS_PER_TICK (1000000000ULL / HZ)
#define ENGINE_MHZ 120ULL
/* This nibble in a state register means no command is pending there; writing it leaves that field
   without effect. */
#define TAKEN 0xFu
#define RAMP_WORDS 4096
#define MAX_SHEETS 64
#define NEVER (~0ULL)

/* Each stepper owns five event bits: for stepper 2 these are bit 6 for a finished segment, 8 for
   stopped and 9 for the mark. */
#define SEG_DONE(m) (1u << (5 * ((m) - 1) + 1))
#define STOPPED(m) (1u << (5 * ((m) - 1) + 3))
#define MARKED(m) (1u << (5 * ((m) - 1) + 4))
#define SENSOR_ARRIVAL 0x200u
#define SENSOR_LEAVE 0x400u
#define SENSOR_TRAY_EMPTY 0x1000u

struct stepper {
	u32 cmd;            /* running command, 0 idle */
	int ramp, hold;     /* a ramp runs; it reached its last index and goes on at that period */
	int halted;         /* a constant run ended: at rest, but not stopped until told */
	u32 idx, end;
	/* Meaningful only while next_fresh is set; start clears that flag. */
	u32 next;           /* next state written while running */
	int next_fresh;
	u32 const_left;
	u32 period_ticks;   /* of the coming step */
	/* Time of the next step boundary in nanoseconds, or NEVER. */
	unsigned long long due;
	int marked;
	u32 mark_left;
	unsigned long steps, forward, const_steps, ramp_steps, last_period;
};

struct sheet {
	/* Paper positions: the sheet covers the sensor from lead up to, but not including, trail. */
	unsigned long long lead, trail;
	int arrived, left, stuck;
};

static int enabled;
/* Set while advance_to runs, so that a nested call returns at once instead of stepping the motors
   twice. */
static int advancing;
static unsigned long long now_ns;
static struct stepper st[KEMU_STEPPERS + 1];
static u32 ramp_mem[RAMP_WORDS];
static u32 ramp_w;
static struct sheet sheets[MAX_SHEETS];
static u32 sheet_count;
static unsigned long long paper;   /* forward steps that moved the paper */
static u32 slips;
static int slipping;
static int empty_reported;

/* Converts engine clock ticks: 120 ticks are 1000 ns, and 100 ticks truncate to 833. */
static unsigned long long period_ns(u32 ticks)
{
	return (unsigned long long)ticks * 1000ULL / ENGINE_MHZ;
}

static int forward(u32 cmd)
{
	return cmd == 1 || cmd == 2 || cmd == 3;
}

/* Shows the running command in bits 4 to 7, with both command fields reading as taken: command 1
   shows as 0xF1F. */
static void show_state(int m)
{
	kemu_reg_set(ST_STATE(m), TAKEN | (st[m].cmd & 0xF) << 4 | TAKEN << 8);
}

static void raise_motor(u32 bits)
{
	bits &= kemu_reg(MOTOR_ENB);
	if (bits)
		kemu_raise_motor(bits);
}

/* A zero period gives no due time: the command stays running but makes no step until a forced
   command restarts it. */
static void schedule_step(struct stepper *s)
{
	s->due = s->period_ticks ? now_ns + period_ns(s->period_ticks) : NEVER;
}

/* Commands 1 and 9 run a ramp and 2, 3, 10 and 11 a constant count; others leave the stepper idle.
   Any queued command is dropped, so callers must read it before or as they call. */
static void start(int m, u32 cmd)
{
	struct stepper *s = &st[m];

	s->cmd = cmd;
	s->hold = 0;
	s->halted = 0;
	s->next_fresh = 0;
	if (cmd == 1 || cmd == 9) {
		u32 r = kemu_reg(ST_RAMP(m));

		if (m == 1 && cmd == 1) {
			/* One slip is used up per ramp start, and the flag lasts through the constant runs
			   that follow, so the whole feed moves no paper. */
			slipping = slips > 0;
			if (slips)
				slips--;
		}
		s->ramp = 1;
		/* The ramp register holds the first index in the low 12 bits and the last from bit 16:
		   0x00500010 runs from 0x10 to 0x50. */
		s->idx = r & 0xFFF;
		s->end = (r >> 16) & 0xFFF;
		s->ramp_steps = 0;
		s->period_ticks = ramp_mem[s->idx % RAMP_WORDS];
	} else if (cmd == 2 || cmd == 3 || cmd == 10 || cmd == 11) {
		s->ramp = 0;
		s->const_left = kemu_reg(ST_CONST(m)) & 0x3FFFF;
		s->const_steps = 0;
		s->period_ticks = kemu_reg(ST_SPEED(m)) & 0x3FFFFFF;
	} else {
		s->cmd = 0;
		s->ramp = 0;
		s->due = NEVER;
		show_state(m);
		return;
	}
	schedule_step(s);
	show_state(m);
}

/* Stops a moving stepper; the events to raise. */
static u32 stop(int m)
{
	/* Read before start clears both fields. A halted stepper counts as moving here, so stopping it
	   still raises the event. */
	int was = st[m].cmd != 0 || st[m].halted;

	start(m, 0);
	return was ? STOPPED(m) : 0;
}

/* ---- paper path ---- */

static void tray_register(void)
{
	u32 v = kemu_reg(TRAY_REG) & ~0xC00u;
	u32 k;

	/* Bit 0x800 shows that a sheet has yet to reach the sensor, 0x400 that one is covering it. */
	for (k = 0; k < sheet_count; k++) {
		if (paper < sheets[k].lead)
			v |= 0x800;
		else if (paper < sheets[k].trail)
			v |= 0x400;
	}
	kemu_reg_set(TRAY_REG, v);
}

/* Sensor events whose condition holds and that are enabled now. */
static u32 paper_events(void)
{
	u32 enb = kemu_reg(SENSOR_ENB), bits = 0, k;

	for (k = 0; k < sheet_count; k++) {
		struct sheet *p = &sheets[k];
		int next_covers = k + 1 < sheet_count && paper >= sheets[k + 1].lead;

		/* With the event disabled, the arrival stays pending while the sheet covers the sensor, so
		   enabling it later can still report it. */
		if (!p->arrived && paper >= p->lead) {
			if (paper >= p->trail) {
				p->arrived = 1;  /* passed while nobody listened */
			} else if (enb & SENSOR_ARRIVAL) {
				p->arrived = 1;
				bits |= SENSOR_ARRIVAL;
			}
		}
		/* A leave also stays pending while disabled, but is dropped once the next sheet arrives,
		   when the sensor is covered again. A stuck sheet never reports leaving. */
		if (p->arrived && !p->left && !p->stuck && paper >= p->trail) {
			if (enb & SENSOR_LEAVE) {
				p->left = 1;
				bits |= SENSOR_LEAVE;
			} else if (next_covers) {
				p->left = 1;
			}
		}
	}
	/* Reported once per load, when the last sheet's leading edge reaches the sensor. */
	if (sheet_count && !empty_reported && paper >= sheets[sheet_count - 1].lead &&
	    (enb & SENSOR_TRAY_EMPTY)) {
		empty_reported = 1;
		bits |= SENSOR_TRAY_EMPTY;
	}
	return bits;
}

/* ---- one step boundary of stepper m ---- */

static void boundary(int m)
{
	struct stepper *s = &st[m];
	u32 motor = 0, sensor = 0;

	if (s->hold && s->next_fresh) {
		/* A ramp at its last index takes the next state instead of this step. */
		u32 c = s->next;

		start(m, c);
		motor = c ? SEG_DONE(m) : STOPPED(m);
		raise_motor(motor);
		return;
	}
	s->steps++;
	s->last_period = (unsigned long)period_ns(s->period_ticks);
	if (forward(s->cmd))
		s->forward++;
	/* mark_written guarantees a count of at least 1, so this decrement cannot wrap. */
	if (s->marked && --s->mark_left == 0) {
		s->marked = 0;
		motor |= MARKED(m);
	}
	if (m == 1 && forward(s->cmd)) {
		if (!slipping)
			paper++;
		tray_register();
		sensor = paper_events();
	}
	if (s->ramp && !s->hold) {
		s->ramp_steps++;
		/* The step at the last index belongs to the ramp, so indices 0 to 3 make 4 ramp steps.
		   After it the stepper holds that period until a command is queued. */
		if (s->idx == s->end) {
			s->hold = 1;
			motor |= SEG_DONE(m);
		} else {
			/* The table is walked in either direction, so a ramp may run from a high index down to
			   a low one. */
			s->idx += s->end > s->idx ? 1 : -1;
			s->period_ticks = ramp_mem[s->idx % RAMP_WORDS];
		}
		schedule_step(s);
	} else if (!s->ramp) {
		s->const_steps++;
		/* The speed is read again at each step, so a register change takes effect from the next
		   one. */
		s->period_ticks = kemu_reg(ST_SPEED(m)) & 0x3FFFFFF;
		/* A count of 0 ends after one step, just as 1 does. */
		if (s->const_left == 0 || --s->const_left == 0) {
			motor |= SEG_DONE(m);
			if (s->next_fresh && s->next) {
				start(m, s->next);
			} else if (s->next_fresh) {
				motor |= stop(m);
			} else {
				start(m, 0);
				/* Set after start, which clears it. The stepper rests without a stopped event
				   until a later stop command raises one. */
				s->halted = 1;
			}
		} else {
			schedule_step(s);
		}
	} else {
		schedule_step(s);
	}
	/* Events are raised last, when the stepper's next step or command is already in place. */
	if (sensor)
		kemu_raise_sensor(sensor);
	raise_motor(motor);
}

static void advance_to(unsigned long long target)
{
	if (!enabled || advancing)
		return;
	advancing = 1;
	for (;;) {
		unsigned long long t = NEVER;
		int m, which = 0;

		/* On equal times the lowest-numbered stepper goes first, since a later one must be
		   strictly earlier. */
		for (m = 1; m <= KEMU_STEPPERS; m++)
			if (st[m].cmd && st[m].due < t) {
				t = st[m].due;
				which = m;
			}
		if (!which || t > target)
			break;
		/* The clock moves to the step itself, not to the target, so the next period is measured
		   from this boundary. */
		now_ns = t;
		boundary(which);
	}
	/* The clock never runs backwards, even if a partial run has taken it past the current jiffy. */
	if (target > now_ns)
		now_ns = target;
	advancing = 0;
}

void kemu_motion_tick(void)
{
	advance_to((unsigned long long)jiffies * NS_PER_TICK);
}

void kemu_motion_run(unsigned long ns)
{
	unsigned long long target = now_ns + ns;

	/* Whole jiffies go through kemu_tick so that jiffies keeps pace; the remainder advances just
	   the motors. */
	while ((unsigned long long)(jiffies + 1) * NS_PER_TICK <= target)
		kemu_tick(1);
	advance_to(target);
}

void kemu_motion_block_step(void *ctx)
{
	(void)ctx;
	kemu_motion_run(50000);
}

/* ---- register writes ---- */

static void state_written(unsigned long phys, u32 value, void *ctx)
{
	int m = (int)(long)ctx;
	u32 f = (value >> 8) & 0xF, n = value & 0xF;
	u32 ev = 0;

	/* An idle stepper takes the command at once, a moving one queues it for its next segment
	   boundary. Writing 0xF02 therefore starts or queues command 2 and forces nothing. */
	if (n != TAKEN) {
		if (st[m].cmd == 0) {
			if (n)
				start(m, n);
			else
				ev = stop(m);
		} else {
			st[m].next = n;
			st[m].next_fresh = 1;
		}
	}
	/* Handled after the queued field, so a forced command overrides it. */
	if (f != TAKEN)
		start(m, f);  /* a forced stop is silent: nobody waits for it */
	show_state(m);
	(void)phys;
	raise_motor(ev);
}

static void mark_written(unsigned long phys, u32 value, void *ctx)
{
	int m = (int)(long)ctx;

	(void)phys;
	/* Bit 18 arms the mark and the low 18 bits count steps: 0x40064 raises it after 100. */
	st[m].marked = (value & 0x40000) != 0;
	st[m].mark_left = value & 0x3FFFF;
	if (st[m].marked && st[m].mark_left == 0)
		st[m].mark_left = 1;
}

static void ramp_written(unsigned long phys, u32 value, void *ctx)
{
	(void)phys;
	(void)ctx;
	/* Bit 31 rewinds the table, and the same write fills entry 0. */
	if (value & 0x80000000u)
		ramp_w = 0;
	ramp_mem[ramp_w++ % RAMP_WORDS] = value & 0x7FFFFFFFu;
}

/* A sensor event enabled while its condition already holds (a sheet waiting at the sensor)
 * is raised at once. */
static void sensor_enable_written(unsigned long phys, u32 value, void *ctx)
{
	u32 bits;

	(void)phys;
	(void)value;
	(void)ctx;
	bits = paper_events();
	if (bits)
		kemu_raise_sensor(bits);
}

void kemu_motion_reset(void)
{
	enabled = 0;
	advancing = 0;
	memset(st, 0, sizeof(st));
	memset(ramp_mem, 0, sizeof(ramp_mem));
	ramp_w = 0;
	sheet_count = 0;
	paper = 0;
	slips = 0;
	slipping = 0;
	empty_reported = 0;
	now_ns = 0;
}

void kemu_motion_enable(void)
{
	int m;

	kemu_motion_reset();
	enabled = 1;
	/* Starting from the current jiffy keeps the first advance from covering time that passed
	   before enabling. */
	now_ns = (unsigned long long)jiffies * NS_PER_TICK;
	kemu_hook_write(RAMP_PORT, ramp_written, NULL);
	kemu_hook_write(SENSOR_ENB, sensor_enable_written, NULL);
	for (m = 1; m <= KEMU_STEPPERS; m++) {
		st[m].due = NEVER;
		kemu_hook_write(ST_STATE(m), state_written, (void *)(long)m);
		kemu_hook_write(ST_MARK(m), mark_written, (void *)(long)m);
		show_state(m);
	}
	tray_register();
}

/* ---- tray ---- */

void kemu_tray_load_sheets(u32 count, u32 distance, const u32 *lengths, u32 gap)
{
	/* Positions count from the current paper position: at 0, distance 100, length 50 and gap 20
	   place sheets at 100 to 150 and 170 to 220. */
	unsigned long long lead = paper + distance;
	u32 k;

	if (count > MAX_SHEETS)
		count = MAX_SHEETS;
	memset(sheets, 0, sizeof(sheets));
	for (k = 0; k < count; k++) {
		sheets[k].lead = lead;
		sheets[k].trail = lead + lengths[k];
		lead = sheets[k].trail + gap;
	}
	sheet_count = count;
	empty_reported = 0;
	tray_register();
}

void kemu_tray_load(u32 count, u32 distance, u32 length, u32 gap)
{
	u32 lengths[MAX_SHEETS], k;

	/* The whole array is filled because the callee limits the count to the same maximum. */
	for (k = 0; k < MAX_SHEETS; k++)
		lengths[k] = length;
	kemu_tray_load_sheets(count, distance, lengths, gap);
}

unsigned long long kemu_paper_position(void) { return paper; }

int kemu_tray_sheet_edges(u32 k, unsigned long long *lead, unsigned long long *trail)
{
	if (k >= sheet_count)
		return 0;
	*lead = sheets[k].lead;
	*trail = sheets[k].trail;
	return 1;
}

int kemu_tray_sheet_is_stuck(u32 k) { return k < sheet_count && sheets[k].stuck; }

void kemu_tray_sheet_stuck(u32 k)
{
	if (k < sheet_count)
		sheets[k].stuck = 1;
}

void kemu_tray_slips(u32 n) { slips = n; }

u32 kemu_tray_sheets_left(void)
{
	u32 k, n = 0;

	for (k = 0; k < sheet_count; k++)
		n += paper < sheets[k].lead;
	return n;
}

u32 kemu_tray_sheets_out(void)
{
	u32 k, n = 0;

	for (k = 0; k < sheet_count; k++)
		n += !sheets[k].stuck && paper >= sheets[k].trail;
	return n;
}

/* Guards the array index; the accessors below return 0 for a stepper that does not exist. */
static int valid(int m) { return m >= 1 && m <= KEMU_STEPPERS; }
u32 kemu_stepper_command(int m) { return valid(m) ? st[m].cmd : 0; }
unsigned long kemu_stepper_steps(int m) { return valid(m) ? st[m].steps : 0; }
unsigned long kemu_stepper_forward_steps(int m) { return valid(m) ? st[m].forward : 0; }
unsigned long kemu_stepper_last_constant_steps(int m) { return valid(m) ? st[m].const_steps : 0; }
unsigned long kemu_stepper_last_ramp_steps(int m) { return valid(m) ? st[m].ramp_steps : 0; }
unsigned long kemu_stepper_last_period(int m) { return valid(m) ? st[m].last_period : 0; }
unsigned long long kemu_motion_now(void) { return now_ns; }
