#pragma once
// Commands that start, change, end and inspect script tasks. Tasks are named by
// paths in the task tree, relative to the task base path (system variable 95);
// without a path the running task is meant.
//
//   TASKSET (77)  0 path; 1 enabled; 2 running; 3 priority (with its assignment
//                 operator); 4..13 integer and 14..23 real start parameters 1..10;
//                 34 start label; 35 task state text; 37 switch: another pass
//   TASKEND (78)  0 path (a task, or a group with all its tasks)
//   TASKGET (79)  0 path; 1 result variable; selectors, the first present answers:
//                 2 exists, 3 enabled, 4 running, 5 priority, 6 script name,
//                 9 script name of the outermost call, 8 line, 11 line of the
//                 outermost call, 12 and 13 the last-message mark, 16 IF depth,
//                 17 call depth, 18 LOOP depth, 7 script number, 10 script number
//                 of the outermost call, 19 the task state text
//
// Messages (fatal, with the script location): 101293 a path naming a group
// (command, path); 101400 no such task (command, path); 101420 ending "SYSTEM"
// (command); 100230 no such group; 108180 unknown label; those of the task state
// text (commands/task_state_text.h).

namespace tamsel {

struct Runtime;

int commandTaskSet(Runtime& rt);
int commandTaskEnd(Runtime& rt);
int commandTaskGet(Runtime& rt);

}  // namespace tamsel
